#include "application.h"

#include "errorbox.h"
#include "title.h"

#include <QAccessibleWidget>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <new>

#include "convert/convert.h"

TApplication *Application = nullptr;

// Last net: an exception thrown from a plain Qt event handler has already left
// Qt's own frames by the time it gets here, so handlers are trapped where they
// are dispatched (TForm); this only keeps anything else from ending the program.
class TApplication::BackEnd : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (::Application)
                ::Application->HandleException(receiver);
            return false;
        }
    }
};

#if QT_CONFIG(accessibility)
// A plain top-level QWidget reaches screen readers as a mere pane, which they
// do not announce; the form is the program's window and says so.
static QAccessibleInterface *FormAccessible(const QString &key, QObject *object)
{
    if (key != QLatin1String("TForm") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}
#endif

TApplication::TApplication(int &argc, char **argv)
    : backEnd_(std::make_unique<BackEnd>(argc, argv))
{
    ::Application = this;
#if QT_CONFIG(accessibility)
    QAccessible::installFactory(FormAccessible);
    QAccessible::installFactory(ErrorBoxAccessible);
#endif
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
    // Each size drawn for itself, so that title bar, task bar and switcher all
    // get a sharp one; the images are read only when one is asked for.
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/cisla-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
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
    if (mainForm_)
        mainForm_->show();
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

QString TApplication::Title() const
{
    return QString::fromUtf8(TitleFromExeName(QCoreApplication::applicationFilePath().toStdString()));
}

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
