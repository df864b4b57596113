/*
 * Sets up the application, creates its form, runs it and returns 0.
 */
#include "app/application.h"
#include "ui/unit1.h"

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(Unit1::Form1);
    Application->Run();
    return 0;
}
