#include "errorbox.h"

#include "focusframe.h"
#include "messageview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TBoxText::TBoxText(const QString &message, const QString &closing, QWidget *parent)
    : QWidget(parent), message_(new TMessageView(message, this)), closing_(new TClosingLines(closing, this))
{
    closing_->setTextFormat(Qt::PlainText);
    closing_->setWordWrap(true);
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(QMargins());
    lines->addWidget(message_, 0, Qt::AlignLeft);
    lines->addWidget(closing_, 0, Qt::AlignLeft);
}

QString TBoxText::Text() const { return message_->Message() + QStringLiteral("\n\n") + closing_->text(); }

void TBoxText::Fit(int maxWidth, int maxHeight)
{
    const QFontMetrics metrics(font());
    const QSize closing =
        metrics.boundingRect(QRect(0, 0, std::max(1, maxWidth), QWIDGETSIZE_MAX), Qt::TextWordWrap, closing_->text())
            .size();
    closing_->setFixedSize(closing);
    // The empty line.
    layout()->setSpacing(metrics.lineSpacing());
    message_->Fit(maxWidth, maxHeight - metrics.lineSpacing() - closing.height());
}

TErrorBox::TErrorBox(const QString &title, const QString &message, const QString &closing, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      icon_(new QLabel(this)),
      text_(new TBoxText(message, closing, this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(title);
    setModal(true);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()
                         ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                         .pixmap(QSize(iconSize, iconSize), devicePixelRatio()));
    // The message box's own font, where the desktop has one.
    text_->setFont(QApplication::font("QMessageBoxLabel"));

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(icon_, 0, 0, Qt::AlignTop);
    grid->addWidget(text_, 0, 1, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(buttons_, 1, 0, 1, 2);

    QPushButton *ok = buttons_->button(QDialogButtonBox::Ok);
    // O is OK's access key; Cancel has none.
    ok->setText(QStringLiteral("&OK"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel; Escape and the close button reject too.
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The focus rectangle follows the keyboard (see paintEvent).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        if (isAncestorOf(from) || isAncestorOf(to))
            update();
    });
}

// Sized to the screen the box comes up on, on the owner's: as wide as a message
// box is at most, never wider than the screen, and never taller.
void TErrorBox::Fit()
{
    QWidget *owner = parentWidget();
    QScreen *screen = owner ? owner->screen() : this->screen();
    const QRect available = screen->availableGeometry();
    // The window manager's frame, as large as the owner's, or a title bar.
    QSize frame(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    if (owner && owner->isVisible())
        frame = owner->frameGeometry().size() - owner->size();
    const QSize room = available.size() - frame;

    auto *grid = static_cast<QGridLayout *>(layout());
    const QMargins margins = grid->contentsMargins();
    const int widest =
        std::min(room.width(), std::max(std::min(available.width() / 2, 500),
                                        buttons_->sizeHint().width() + margins.left() + margins.right()));
    const int besideText = margins.left() + margins.right() + icon_->sizeHint().width() + grid->horizontalSpacing();
    const int aboveAndBelow =
        margins.top() + margins.bottom() + grid->verticalSpacing() + buttons_->sizeHint().height();
    text_->Fit(widest - besideText, room.height() - aboveAndBelow);
    grid->activate();
}

void TErrorBox::showEvent(QShowEvent *event)
{
    Fit();
#if QT_CONFIG(accessibility)
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
#endif
    // Centres the box on its owner, within the screen.
    QDialog::showEvent(event);
}

void TErrorBox::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The style's focus rectangle round whichever of the message, OK and
    // Cancel has the keyboard. The message shows no focus of its own (it has
    // no frame, and its caret may be out of sight); and a style may draw the
    // default button alike with and without the keyboard (Fusion does since
    // Qt 6.8), while OK is the default whenever the message has the keyboard.
    QWidget *focused = focusWidget();
    if (!focused || !focused->hasFocus())
        return;
    DrawFocusFrame(this, focused);
}

void TErrorBox::keyPressEvent(QKeyEvent *event)
{
    const QList<QAbstractButton *> buttons = buttons_->buttons();
    // As in a message box: a button's access key works without Alt.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        const int key = event->key() & ~Qt::MODIFIER_MASK;
        for (QAbstractButton *button : buttons) {
            const QKeySequence shortcut = button->shortcut();
            if (key != 0 && !shortcut.isEmpty() && shortcut[0].key() == key) {
                button->animateClick();
                return;
            }
        }
    }
#if defined(Q_OS_WIN) && QT_CONFIG(clipboard)
    // Ctrl+C copies the box as a Windows message box does.
    if (event->matches(QKeySequence::Copy)) {
        const QString rule = QStringLiteral("---------------------------\n");
        QString copied = rule + windowTitle() + u'\n' + rule + Text() + u'\n' + rule;
        for (QAbstractButton *button : buttons)
            copied += button->text().remove(u'&') + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(copied + u'\n' + rule);
        return;
    }
#endif
    QDialog::keyPressEvent(event);
}
