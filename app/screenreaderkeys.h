// The keys the user presses, offered to the screen reader before the program
// gets them, waited for as long as the screen reader may take.
#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>

class QEvent;
class QKeyEvent;

// On Linux, a screen reader (Orca) hears every key through the accessibility
// registry, and keeps those that are its own commands (flat review, Where Am
// I), which must then never reach the program. Qt's bridge asks the registry
// about each key but takes no answer within 100 ms as "not the screen
// reader's", and then hands every key it holds to the program: a screen reader
// that takes longer, as Orca does at times even on an idle machine, had its
// Where Am I press the button that had the keyboard. This asks the same
// question first, and waits for the registry's answer, which comes within the
// limit the registry itself sets the screen reader (3 s), so that the answer
// is always the screen reader's own. Keys reach the program in the order they
// were pressed.
class ScreenReaderKeys : public QObject
{
public:
    explicit ScreenReaderKeys(QObject *parent = nullptr);
    ~ScreenReaderKeys() override;

    // True when EVENT, a key pressed or released by the user, is held to be
    // offered to the screen reader: it reaches RECEIVER later, unless the
    // screen reader keeps it. False for every other event, and for every event
    // while no screen reader's registry is reached.
    bool Offer(QObject *receiver, QEvent *event);

private:
    struct Held;
    void Answered(std::uint64_t number, bool kept);
    // Hands the keys at the front that have their answers to the program.
    void Deliver();

    std::deque<std::unique_ptr<Held>> held_;
    std::uint64_t next_ = 0;
};
