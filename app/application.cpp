#include "application.h"

#include "accessibility.h"
#include "errorbox.h"
#include "nodisplay.h"
#include "screenreaderkeys.h"
#include "translations.h"

#include "convert/exception.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <new>

TApplication *Application = nullptr;

// Last net: an exception thrown from a plain Qt event handler has already left
// Qt's own frames by the time it gets here, so handlers are trapped where they
// are dispatched (TForm); this only keeps anything else from ending the program.
// Every key goes to the screen reader first (ScreenReaderKeys).
class TApplication::BackEnd : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            if (keys_.Offer(receiver, event))
                return true;
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (::Application)
                ::Application->HandleException(receiver);
            return false;
        }
    }

private:
    ScreenReaderKeys keys_;
};

namespace {

// The application icon in the given sizes, each drawn for itself so that every
// place that shows it gets a sharp one. The images are read as the PNG files
// they are: left to find out, Qt's reader would first load every image format
// plugin to ask it.
QIcon ApplicationIcon(std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes) {
        QImageReader reader(QStringLiteral(":/icons/cisla-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// Calls `then` from the event loop once `widget` has been painted for the
// first time, and is gone with it.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> then) : QObject(widget), then_(std::move(then))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    then_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : backEnd_(StartBackEnd(TitleOf(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")),
                            [&argc, argv] { return std::make_unique<BackEnd>(argc, argv); }))
{
    ::Application = this;
    LoadTranslations();
    InstallAccessibility();
}

TApplication::~TApplication()
{
    // Windows go before the back end they live on.
    forms_.clear();
    for (const auto &forget : forgetForms_)
        forget();
    if (::Application == this)
        ::Application = nullptr;
}

void TApplication::Initialize()
{
    terminated_ = false;
#ifdef Q_OS_WIN
    // Windows picks the sizes it shows by the screen's scale.
    QApplication::setWindowIcon(ApplicationIcon({16, 32, 48, 64, 128, 256}));
#else
    // The sizes that title bars and task bars show, now; all six once the
    // main form has been painted (Run). Decoding the large ones and handing
    // them to the window system made a sixth of the work before the window
    // was mapped; only window switchers and docks show them.
    QApplication::setWindowIcon(ApplicationIcon({16, 32, 48}));
    iconPending_ = true;
#endif
}

void TApplication::SetIcon()
{
    if (!iconPending_)
        return;
    iconPending_ = false;
    QApplication::setWindowIcon(ApplicationIcon({16, 32, 48, 64, 128, 256}));
}

void TApplication::Adopt(std::unique_ptr<QWidget> form, std::function<void()> forget)
{
    if (!mainForm_)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
    forgetForms_.push_back(std::move(forget));
}

void TApplication::Run()
{
    if (mainForm_) {
        // The window comes first, with its contents; the icon's large sizes
        // come a few milliseconds later.
        if (iconPending_)
            new AfterFirstPaint(mainForm_, [this] { SetIcon(); });
        mainForm_->show();
    }
    if (terminated_)
        return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Only the running loop is told; once told, Qt turns away every later
    // modal loop too, which would leave nothing usable outside Run.
    if (running_)
        QCoreApplication::exit(0);
}

QString TApplication::Title() const { return TitleOf(QCoreApplication::applicationFilePath()); }

QString TApplication::TitleOf(const QString &ExeName) { return QFileInfo(ExeName).completeBaseName(); }

void TApplication::HandleException(QObject * /*Sender*/)
{
    if (terminated_)
        return; // on the way out: nothing more is reported
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    try {
        throw;
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception &E)
{
    QString message = QString::fromUtf8(E.what());
    if (const auto *own = dynamic_cast<const Exception *>(&E))
        message = QString::fromUtf8(own->Message().data(), qsizetype(own->Message().size()));
    else if (dynamic_cast<const std::bad_alloc *>(&E))
        message = QStringLiteral("Out of memory");
    if (!message.isEmpty() && !message.endsWith(u'.'))
        message += u'.';

    // Kept apart from the message, never substituted into it, so that whatever
    // the user typed (a "%1", markup) reaches the box as it was typed. The box
    // shows message, an empty line and these lines.
    const QString closing = QStringLiteral("Press OK to ignore and risk data corruption.\n"
                                           "Press Cancel to kill the program.");
    SetIcon();
    TErrorBox box(Title(), message, closing, mainForm_);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (box.exec() == QDialog::Accepted) {
        // Back to the control that had the keyboard.
        if (focus) {
            focus->activateWindow();
            focus->setFocus(Qt::OtherFocusReason);
        }
        return;
    }

    // Cancel, Escape or closing the box: end now, with nothing further shown.
    for (const auto &form : forms_)
        form->hide();
    Terminate();
}
