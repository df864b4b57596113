/*
 * Runs the caller's start function with a message handler of its own in place, so that a fatal
 * message during startup becomes a line on stderr and exit code 1. Other messages are queued under
 * a lock and, once start returns, replayed in order to the handler that was installed before.
 * After a fatal message the queue is dropped, and the line about the display stands in for it.
 */
#include "nodisplay.h"

#include "translations.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// While the back end starts, a fatal message means that no display could be
// opened.
struct HeldMessage
{
    QtMsgType type;
    // Owned copies, since the context's pointers need not outlive the handler call.
    QByteArray file, function, category;
    int line;
    QString text;
};

std::mutex heldLock;
// Made on first use: the messages of a back end that starts before main().
std::vector<HeldMessage> &Held()
{
    static std::vector<HeldMessage> held;
    return held;
}
const char *programName = "cisla";

[[noreturn]] void NoDisplay()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const auto translated = [](const char *text) { return TranslateEarly("NoDisplay", text); };
    QString missing;
    if (display.isEmpty() && wayland.isEmpty()) {
        missing = translated(QT_TRANSLATE_NOOP("NoDisplay", "DISPLAY and WAYLAND_DISPLAY are not set"));
    } else {
        QStringList named;
        if (!display.isEmpty())
            named << QStringLiteral("DISPLAY=") + display;
        if (!wayland.isEmpty())
            named << QStringLiteral("WAYLAND_DISPLAY=") + wayland;
        // With DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0, untranslated, this reads "DISPLAY=:0 or
        // WAYLAND_DISPLAY=wayland-0 cannot be opened".
        missing = translated(QT_TRANSLATE_NOOP("NoDisplay", "%1 cannot be opened"))
                      .arg(named.join(translated(QT_TRANSLATE_NOOP("NoDisplay", " or "))));
    }
    // A platform chosen by hand is part of what failed.
    if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM"); !platform.isEmpty())
        missing += translated(QT_TRANSLATE_NOOP("NoDisplay", ", with QT_QPA_PLATFORM=%1")).arg(platform);
    // Both values go in with one arg call, so a %1 inside an environment value stays as it is,
    // while each %1 of the template gets the program name.
    const QString line =
        translated(QT_TRANSLATE_NOOP("NoDisplay", "%1: no display to open the window on (%2); start it in a desktop "
                                                  "session, or on a virtual display such as Xvfb: Xvfb :99 & "
                                                  "DISPLAY=:99 %1"))
            .arg(QString::fromLocal8Bit(programName), missing) +
        u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Nothing of the half-made back end is torn down on the way out.
    std::_Exit(1);
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        NoDisplay();
    const std::lock_guard lock(heldLock);
    Held().push_back({type, context.file, context.function, context.category, context.line, text});
}

} // namespace

std::unique_ptr<QApplication> StartBackEnd(const QString &name,
                                           const std::function<std::unique_ptr<QApplication>()> &start)
{
    // Static, because programName goes on pointing into it; only the first call's name is taken.
    static const QByteArray local = name.toLocal8Bit();
    if (!local.isEmpty())
        programName = local.constData();
    const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
    std::unique_ptr<QApplication> started = start();
    qInstallMessageHandler(previous);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        // The swap leaves the queue empty, so the replay below runs without the lock and a later
        // call starts with nothing held.
        messages.swap(Held());
    }
    for (const HeldMessage &message : messages) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        previous(message.type, context, message.text);
    }
    return started;
}
