// The floor for start-up: the program's window built directly in Qt, with no
// code of the program's own. One QWidget of the same size, place and title,
// with the nine controls at their places, with their texts, in the same
// order; the memos without scroll bars.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {

void Button(QWidget &window, const char *text, QRect place)
{
    auto *button = new QPushButton(QString::fromLatin1(text), &window);
    button->setGeometry(place);
}

void Entry(QWidget &window, QRect place)
{
    auto *entry = new QLineEdit(QStringLiteral("0"), &window);
    entry->setGeometry(place);
}

void Memo(QWidget &window, const char *text, QRect place)
{
    auto *memo = new QPlainTextEdit(QString::fromLatin1(text), &window);
    memo->setGeometry(place);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setGeometry(25, 163, 713, 459);
    Button(window, "Button1", {72, 8, 110, 23});
    Entry(window, {34, 40, 180, 23});
    Memo(window, "z_dec_do_bin_citaj_zdola_hore", {16, 72, 240, 376});
    Button(window, "Button3", {535, 9, 127, 22});
    Entry(window, {288, 40, 176, 23});
    Entry(window, {524, 39, 155, 23});
    Memo(window, "scita_1_10_nasobkov_cisla", {504, 72, 194, 376});
    Button(window, "Button2", {291, 11, 156, 21});
    Memo(window, "z_bin_do_dec", {272, 72, 209, 376});
    window.show();
    return application.exec();
}
