#include "screenreaderkeys.h"

// Where Qt speaks to screen readers over D-Bus (Linux); elsewhere they hear
// the keys from the system itself, and no key is held.
#if defined(CISLA_SCREEN_READER_KEYS)

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

struct ScreenReaderKeys::Held
{
    QPointer<QObject> receiver;
    std::unique_ptr<QKeyEvent> key;
    enum { Waiting, ToProgram, Kept } answer = Waiting;
};

namespace {

// Longer than the registry waits for the screen reader (3 s, after which it
// answers for it), with room for keys queued behind one another on a busy
// machine: the registry always answers first unless it is gone.
constexpr int WaitAtMost = 25'000;

// What the registry is told of a key, as its device events have it.
enum : std::uint32_t { KeyPressed = 0, KeyReleased = 1 };
enum : int { Shift = 0, ShiftLock = 1, Control = 2, Alt = 3, Meta = 4 };
// Caps Lock in the native modifiers of X11 and of xkb (Wayland).
constexpr quint32 NativeLock = 1U << 1;

// The names screen readers know keys by that type no character, as the X
// window system names them: the arrows and the keys about them with "KP_"
// before the name on the keypad, and keypad 5 (without Num Lock) there only.
enum class Keypad { Same, Prefixed, Only };
struct Named
{
    int key;
    QLatin1String name;
    Keypad keypad;
};
constexpr Named Names[] = {
    {Qt::Key_Tab, "Tab"_L1, Keypad::Same},
    {Qt::Key_Backtab, "Backtab"_L1, Keypad::Same},
    {Qt::Key_Control, "Control_L"_L1, Keypad::Same},
    {Qt::Key_Left, "Left"_L1, Keypad::Prefixed},
    {Qt::Key_Right, "Right"_L1, Keypad::Prefixed},
    {Qt::Key_Up, "Up"_L1, Keypad::Prefixed},
    {Qt::Key_Down, "Down"_L1, Keypad::Prefixed},
    {Qt::Key_PageUp, "Page_Up"_L1, Keypad::Prefixed},
    {Qt::Key_PageDown, "Page_Down"_L1, Keypad::Prefixed},
    {Qt::Key_Home, "Home"_L1, Keypad::Prefixed},
    {Qt::Key_End, "End"_L1, Keypad::Prefixed},
    {Qt::Key_Clear, "Begin"_L1, Keypad::Only},
    {Qt::Key_Return, "Return"_L1, Keypad::Same},
    {Qt::Key_Enter, "Return"_L1, Keypad::Same},
    {Qt::Key_Backspace, "BackSpace"_L1, Keypad::Same},
    {Qt::Key_Delete, "Delete"_L1, Keypad::Same},
    {Qt::Key_Escape, "Escape"_L1, Keypad::Same},
    {Qt::Key_Space, "space"_L1, Keypad::Same},
    {Qt::Key_CapsLock, "Caps_Lock"_L1, Keypad::Same},
    {Qt::Key_NumLock, "Num_Lock"_L1, Keypad::Same},
    {Qt::Key_Insert, "Insert"_L1, Keypad::Same},
};

// The key's name where it has one of those, else the text it types.
QString Name(const QKeyEvent &key)
{
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    for (const Named &named : Names) {
        if (named.key != key.key() || (named.keypad == Keypad::Only && !keypad))
            continue;
        if (keypad && named.keypad != Keypad::Same)
            return "KP_"_L1 + named.name;
        return named.name;
    }
    return key.text();
}

std::uint32_t Modifiers(const QKeyEvent &key)
{
    // A modifier key is not held down with itself.
    const auto held = [&key](Qt::KeyboardModifier modifier, Qt::Key itself) {
        return (key.modifiers() & modifier) && key.key() != itself;
    };
    std::uint32_t modifiers = 0;
    if (held(Qt::ShiftModifier, Qt::Key_Shift))
        modifiers |= 1U << Shift;
    if (key.nativeModifiers() & NativeLock)
        modifiers |= 1U << ShiftLock;
    if (held(Qt::ControlModifier, Qt::Key_Control))
        modifiers |= 1U << Control;
    if (held(Qt::AltModifier, Qt::Key_Alt))
        modifiers |= 1U << Alt;
    if (held(Qt::MetaModifier, Qt::Key_Meta))
        modifiers |= 1U << Meta;
    return modifiers;
}

// The key as the registry's NotifyListenersSync takes it: a structure of
// type, key symbol, key code, modifiers, time, name and whether it types text.
QDBusArgument Described(const QKeyEvent &key)
{
    // The screen reader tells a key from the same key seen twice by its time:
    // the window system's, where it gives one.
    const auto time = key.timestamp() != 0 ? key.timestamp() : quint64(QDateTime::currentMSecsSinceEpoch());
    const QString name = Name(key);
    QDBusArgument described;
    described.beginStructure();
    described << static_cast<quint32>(key.type() == QEvent::KeyPress ? KeyPressed : KeyReleased)
              << static_cast<qint32>(key.nativeVirtualKey()) << static_cast<qint32>(key.nativeScanCode())
              << static_cast<qint32>(Modifiers(key)) << static_cast<qint32>(static_cast<quint32>(time)) << name
              << !name.isEmpty();
    described.endStructure();
    return described;
}

} // namespace

ScreenReaderKeys::ScreenReaderKeys(QObject *parent) : QObject(parent) {}

ScreenReaderKeys::~ScreenReaderKeys() = default;

bool ScreenReaderKeys::Offer(QObject *receiver, QEvent *event)
{
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !event->spontaneous() ||
        !QAccessible::isActive())
        return false;
    // The connection that Qt's accessibility bridge opens to the
    // accessibility bus, once a screen reader or another assistive program
    // asks for it.
    const QDBusConnection bus(u"a11y"_s);
    if (!bus.isConnected())
        return false;

    const auto &key = *static_cast<QKeyEvent *>(event);
    auto question = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s,
                                                   u"/org/a11y/atspi/registry/deviceeventcontroller"_s,
                                                   u"org.a11y.atspi.DeviceEventController"_s, u"NotifyListenersSync"_s);
    question << QVariant::fromValue(Described(key));
    // The copy that reaches the program is no longer the window system's own
    // (spontaneous), so that neither this nor Qt's bridge offers it again.
    held_.push_back(std::make_unique<Held>(Held{receiver, std::unique_ptr<QKeyEvent>(key.clone())}));
    const auto number = next_++;
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(question, WaitAtMost), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, number](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<bool> reply = *call;
        call->deleteLater();
        // No answer at all (the registry gone): the key is the program's.
        Answered(number, !reply.isError() && reply.value());
    });
    return true;
}

void ScreenReaderKeys::Answered(std::uint64_t number, bool kept)
{
    const auto first = next_ - held_.size();
    if (number < first || number >= next_)
        return;
    held_[number - first]->answer = kept ? Held::Kept : Held::ToProgram;
    Deliver();
}

void ScreenReaderKeys::Deliver()
{
    while (!held_.empty() && held_.front()->answer != Held::Waiting) {
        const std::unique_ptr<Held> held = std::move(held_.front());
        held_.pop_front();
        if (held->answer == Held::ToProgram && held->receiver)
            QCoreApplication::postEvent(held->receiver, held->key.release());
    }
}

#else

struct ScreenReaderKeys::Held
{};

ScreenReaderKeys::ScreenReaderKeys(QObject *parent) : QObject(parent) {}

ScreenReaderKeys::~ScreenReaderKeys() = default;

bool ScreenReaderKeys::Offer(QObject *, QEvent *) { return false; }

#endif
