// The program: the application, with the form of Unit1 as its main window.
#include "app/application.h"
#include "unit1.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Unit1::Form1);
    Application->Run();
    return 0;
}
