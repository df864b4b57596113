// The application object: start-up, the message loop, top-level error
// reporting and shutdown, over QApplication.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

class TApplication
{
public:
    // Sets up the toolkit's back end; becomes the one ::Application.
    TApplication(int &argc, char **argv);
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Clears the termination flag and gives every window the application
    // icon, in its large sizes once the main form has been painted (Run).
    void Initialize();

    // Creates a form of class T into Reference. The application owns it; the
    // first form created becomes the main form.
    template <class T>
    void CreateForm(T *&Reference)
    {
        Reference = nullptr;
        auto form = std::make_unique<T>();
        Reference = form.get();
        Adopt(std::move(form), [&Reference] { Reference = nullptr; });
    }

    // Shows the main form and runs the message loop until Terminate.
    void Run();

    // Reports the exception being handled (call from inside a catch block).
    void HandleException(QObject *Sender);
    // The error box: the message, OK to go on, Cancel to end the program.
    void ShowException(const std::exception &E);
    // Ends the message loop; Run returns once the current event is done.
    void Terminate();

    // The executable's name without folder and extension.
    QString Title() const;
    // The file name of ExeName without its folder and its last extension:
    // "/opt/tool.old.exe" gives "tool.old".
    static QString TitleOf(const QString &ExeName);
    QWidget *MainForm() const { return mainForm_; }
    bool Terminated() const { return terminated_; }

private:
    void Adopt(std::unique_ptr<QWidget> form, std::function<void()> forget);
    // Gives every window the application icon in all its sizes, if Initialize
    // left that for later and it has not been done yet.
    void SetIcon();

    class BackEnd;
    std::unique_ptr<QApplication> backEnd_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    std::vector<std::function<void()>> forgetForms_;
    QWidget *mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    bool iconPending_ = false;
};

extern TApplication *Application;
