#include "errorbox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Characters laid out at a time. Laying out costs more per character the
// longer the text, so a long paragraph goes in stretches of about this size.
constexpr int StretchLength = 1000;
// Layouts kept for painting: several screenfuls.
constexpr std::size_t PaintedKept = 32;
// Laying out the rest of a long message is done in slices of this many
// milliseconds, so that the box answers keys and clicks in between.
constexpr int IdleSliceMs = 10;

QTextOption Wrapping(Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

// Lays out all of `layout` in lines of `width`, one under the other.
void LayOutLines(QTextLayout &layout, qreal width)
{
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

qreal Height(const QTextLayout &layout)
{
    if (layout.lineCount() == 0)
        return 0;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.position().y() + last.height();
}

// The width the widest line of `text` takes unwrapped, or `cap` if that is
// less. Each line is measured in growing pieces from its start, so that a
// line of a megabyte costs no more than the piece that passes the cap.
qreal NaturalWidth(const QFont &font, const QString &text, qreal cap)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        for (qsizetype length = 64;; length *= 4) {
            const QStringView piece = line.left(length);
            const qreal width = metrics.horizontalAdvance(piece.toString());
            if (width >= cap)
                return cap;
            widest = std::max(widest, width);
            if (piece.size() == line.size())
                break;
        }
    }
    return widest;
}

// Whether `text` holds more than `lines` lines, read no further than needed.
bool MoreLinesThan(const QString &text, int lines)
{
    qsizetype at = -1;
    for (int breaks = 0; breaks < lines; ++breaks) {
        at = text.indexOf(u'\n', at + 1);
        if (at < 0)
            return false;
    }
    return true;
}

class BoxTextAccessible : public QAccessibleWidget
{
public:
    explicit BoxTextAccessible(TBoxText *text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const TBoxText *>(widget())->Text();
        return QAccessibleWidget::text(kind);
    }
};

} // namespace

TBoxText::TBoxText(const QString &message, const QString &closing, QWidget *parent)
    : QWidget(parent), message_(message), closing_(closing), scrollBar_(new QScrollBar(Qt::Vertical, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        LayOutTo(value + messageHeight_);
        update();
    });
}

TBoxText::~TBoxText() = default;

QString TBoxText::Text() const { return message_ + QStringLiteral("\n\n") + closing_; }

qreal TBoxText::LineHeight() const { return QFontMetricsF(font()).height(); }

QRect TBoxText::MessageArea() const
{
    return QRect(0, 0, width() - (scrolls_ ? scrollBar_->width() : 0), messageHeight_);
}

void TBoxText::Fit(int maxWidth, int maxHeight)
{
    maxWidth = std::max(maxWidth, 1);
    const qreal lineHeight = LineHeight();
    const auto layOutClosing = [this](qreal width) {
        QString lines = closing_;
        lines.replace(u'\n', QChar::LineSeparator);
        closingLayout_ = std::make_unique<QTextLayout>(lines, font());
        closingLayout_->setTextOption(Wrapping(layoutDirection()));
        LayOutLines(*closingLayout_, width);
        closingHeight_ = Height(*closingLayout_);
    };
    // Message, empty line, closing lines.
    const auto roomForMessage = [&] { return std::max(lineHeight, maxHeight - lineHeight - closingHeight_); };

    // A message of more lines than there is room for scrolls, and takes the
    // whole width anyway: only a shorter one is measured.
    int width = maxWidth;
    if (!MoreLinesThan(message_, int(maxHeight / lineHeight))) {
        const qreal natural = std::max(NaturalWidth(font(), message_, maxWidth), NaturalWidth(font(), closing_, maxWidth));
        width = std::clamp(int(std::ceil(natural)), 1, maxWidth);
    }
    layOutClosing(width);
    Restart(width);
    scrolls_ = false;
    LayOutTo(roomForMessage() + 1);
    const qreal laidOut = stretches_.empty() ? 0 : stretches_.back().top + stretches_.back().height;
    if (complete_ && laidOut <= roomForMessage()) {
        messageHeight_ = int(std::ceil(laidOut));
        scrollBar_->hide();
        setFocusPolicy(Qt::NoFocus);
    } else {
        scrolls_ = true;
        width = maxWidth;
        layOutClosing(width);
        messageHeight_ = int(std::floor(roomForMessage()));
        const int barWidth = scrollBar_->sizeHint().width();
        Restart(std::max(1, width - barWidth));
        LayOutTo(messageHeight_);
        scrollBar_->setGeometry(width - barWidth, 0, barWidth, messageHeight_);
        scrollBar_->setValue(0);
        UpdateRange();
        scrollBar_->show();
        // Reachable with Tab, to scroll with the keys.
        setFocusPolicy(Qt::StrongFocus);
    }
    setFixedSize(width, messageHeight_ + int(std::ceil(lineHeight + closingHeight_)));
    update();
}

void TBoxText::Restart(qreal width)
{
    width_ = width;
    stretches_.clear();
    painted_.clear();
    next_ = 0;
    paragraphEnd_ = 0;
    complete_ = false;
}

std::unique_ptr<QTextLayout> TBoxText::Layout(const Stretch &stretch) const
{
    auto layout = std::make_unique<QTextLayout>(message_.mid(stretch.start, stretch.textEnd - stretch.start), font());
    layout->setTextOption(Wrapping(stretch.direction));
    layout->setCacheEnabled(true);
    LayOutLines(*layout, width_);
    return layout;
}

// Lays out the next stretch of the message. A stretch that ends inside its
// paragraph drops its last line, which the end of the piece may have cut
// short: the next stretch starts there, so every line is laid out as it
// would be in the whole paragraph.
bool TBoxText::LayOutNext()
{
    if (complete_)
        return false;
    if (next_ == 0 || message_[next_ - 1] == u'\n') {
        paragraphEnd_ = int(message_.indexOf(u'\n', next_));
        if (paragraphEnd_ < 0)
            paragraphEnd_ = int(message_.size());
    }

    Stretch stretch;
    stretch.start = next_;
    // Every paragraph in the box's own direction: a stretch does not see the
    // start of its paragraph, and finding the first letter that would set a
    // paragraph's direction can mean reading a megabyte.
    stretch.direction = layoutDirection();
    stretch.top = stretches_.empty() ? 0 : stretches_.back().top + stretches_.back().height;
    if (next_ == paragraphEnd_) {
        // An empty line.
        stretch.end = stretch.textEnd = next_;
        stretch.height = LineHeight();
    } else {
        for (int length = StretchLength;; length *= 4) {
            stretch.textEnd = paragraphEnd_ - next_ <= length ? paragraphEnd_ : next_ + length;
            if (stretch.textEnd < paragraphEnd_ && message_[stretch.textEnd].isLowSurrogate())
                ++stretch.textEnd; // whole characters
            std::unique_ptr<QTextLayout> layout = Layout(stretch);
            const int lines = layout->lineCount();
            if (stretch.textEnd == paragraphEnd_)
                stretch.lines = lines;
            else if (lines >= 2)
                stretch.lines = lines - 1;
            else
                continue; // one line holds the whole piece: take more
            const QTextLine last = layout->lineAt(stretch.lines - 1);
            stretch.end = stretch.start + last.textStart() + last.textLength();
            stretch.height = last.position().y() + last.height();
            // Kept for painting: the first stretches are painted right away.
            Keep(int(stretches_.size()), std::move(layout));
            break;
        }
    }
    stretches_.push_back(stretch);

    if (stretch.end < paragraphEnd_)
        next_ = stretch.end;
    else if (paragraphEnd_ < message_.size())
        next_ = paragraphEnd_ + 1;
    else
        complete_ = true;
    return true;
}

void TBoxText::LayOutTo(qreal bottom)
{
    const qreal before = stretches_.empty() ? 0 : stretches_.back().top + stretches_.back().height;
    while (!complete_ && (stretches_.empty() || stretches_.back().top + stretches_.back().height < bottom))
        LayOutNext();
    if ((stretches_.empty() ? 0 : stretches_.back().top + stretches_.back().height) != before)
        UpdateRange();
}

// The scroll range: the height laid out so far, and for the rest of the
// message as much again per character, until it is all laid out.
void TBoxText::UpdateRange()
{
    if (!scrolls_)
        return;
    qreal total = stretches_.empty() ? 0 : stretches_.back().top + stretches_.back().height;
    if (!complete_ && next_ > 0)
        total += total / next_ * (message_.size() - next_);
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setRange(0, std::max(0, int(std::ceil(total)) - messageHeight_));
    scrollBar_->setPageStep(messageHeight_);
    scrollBar_->setSingleStep(int(std::ceil(LineHeight())));
}

QTextLayout &TBoxText::Painted(int index)
{
    const auto kept = std::find_if(painted_.begin(), painted_.end(), [index](const auto &p) { return p.first == index; });
    if (kept != painted_.end()) {
        auto entry = std::move(*kept);
        painted_.erase(kept);
        painted_.push_back(std::move(entry));
    } else {
        Keep(index, Layout(stretches_[std::size_t(index)]));
    }
    return *painted_.back().second;
}

void TBoxText::Keep(int index, std::unique_ptr<QTextLayout> layout)
{
    painted_.emplace_back(index, std::move(layout));
    if (painted_.size() > PaintedKept)
        painted_.pop_front();
}

void TBoxText::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));

    const QRect area = MessageArea();
    const int top = scrolls_ ? scrollBar_->value() : 0;
    LayOutTo(top + area.height());
    painter.save();
    painter.setClipRect(area);
    // The first stretch that reaches into view.
    auto first = std::upper_bound(stretches_.begin(), stretches_.end(), qreal(top),
                                  [](qreal y, const Stretch &stretch) { return y < stretch.top + stretch.height; });
    for (auto it = first; it != stretches_.end() && it->top < top + area.height(); ++it) {
        if (it->lines == 0)
            continue;
        const QTextLayout &layout = Painted(int(it - stretches_.begin()));
        for (int line = 0; line < it->lines; ++line)
            layout.lineAt(line).draw(&painter, QPointF(area.left(), area.top() + it->top - top));
    }
    painter.restore();

    if (closingLayout_)
        closingLayout_->draw(&painter, QPointF(0, messageHeight_ + LineHeight()));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // Once the box is on show, the rest of the message is laid out while the
    // user reads, so that the scroll bar soon tells its true length.
    if (!complete_ && idleTimer_ == 0)
        idleTimer_ = startTimer(0);
}

void TBoxText::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != idleTimer_) {
        QWidget::timerEvent(event);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    while (!complete_ && slice.elapsed() < IdleSliceMs)
        LayOutNext();
    UpdateRange();
    if (complete_) {
        killTimer(idleTimer_);
        idleTimer_ = 0;
    }
}

void TBoxText::wheelEvent(QWheelEvent *event)
{
    if (scrolls_)
        QCoreApplication::sendEvent(scrollBar_, event);
    else
        QWidget::wheelEvent(event);
}

void TBoxText::keyPressEvent(QKeyEvent *event)
{
    if (scrolls_ && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
            scrollBar_->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Down:
            scrollBar_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_PageUp:
            scrollBar_->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        case Qt::Key_PageDown:
            scrollBar_->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        case Qt::Key_Home:
            scrollBar_->triggerAction(QAbstractSlider::SliderToMinimum);
            return;
        case Qt::Key_End:
            LayOutTo(std::numeric_limits<qreal>::infinity());
            scrollBar_->triggerAction(QAbstractSlider::SliderToMaximum);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

std::vector<std::pair<QString, qreal>> TBoxText::MessageLines()
{
    LayOutTo(std::numeric_limits<qreal>::infinity());
    UpdateRange();
    std::vector<std::pair<QString, qreal>> lines;
    for (const Stretch &stretch : stretches_) {
        if (stretch.lines == 0) {
            lines.emplace_back(QString(), 0);
            continue;
        }
        const std::unique_ptr<QTextLayout> layout = Layout(stretch);
        for (int k = 0; k < stretch.lines; ++k) {
            const QTextLine line = layout->lineAt(k);
            lines.emplace_back(layout->text().mid(line.textStart(), line.textLength()), line.naturalTextWidth());
        }
    }
    return lines;
}

TErrorBox::TErrorBox(const QString &title, const QString &message, const QString &closing, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      icon_(new QLabel(this)), text_(new TBoxText(message, closing, this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(title);
    setModal(true);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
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
    const int widest = std::min(room.width(), std::max(std::min(available.width() / 2, 500),
                                                       buttons_->sizeHint().width() + margins.left() +
                                                           margins.right()));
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

void TErrorBox::keyPressEvent(QKeyEvent *event)
{
    // As in a message box: a button's access key works without Alt.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        const int key = event->key() & ~Qt::MODIFIER_MASK;
        for (QAbstractButton *button : buttons_->buttons()) {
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
        for (QAbstractButton *button : buttons_->buttons())
            copied += button->text().remove(u'&') + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(copied + u'\n' + rule);
        return;
    }
#endif
    QDialog::keyPressEvent(event);
}

QAccessibleInterface *ErrorBoxAccessible(const QString &key, QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    if (key == QLatin1String("TErrorBox"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    if (key == QLatin1String("TBoxText"))
        return new BoxTextAccessible(static_cast<TBoxText *>(object));
    return nullptr;
}
