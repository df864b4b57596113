// The main window and its three exercises.
#pragma once

#include "app/controls.h"

#include <cstdint>

namespace Unit1 {

class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // Controls, filled from the stored layout.
    TButton *Button1;
    TButton *Button2;
    TButton *Button3;
    TEdit *Edit1;
    TEdit *Edit3;
    TEdit *Edit4;
    TMemo *z_bin_do_dec;
    TMemo *scita_1_10_nasobkov_cisla;
    TMemo *z_dec_do_bin_citaj_zdola_hore;

    // Event handlers, bound by name from the stored layout.
    Q_INVOKABLE void Button1Click(QObject *Sender);
    Q_INVOKABLE void Button2Click(QObject *Sender);
    Q_INVOKABLE void Button3Click(QObject *Sender);
    Q_INVOKABLE void z_bin_do_decChange(QObject *Sender);
};

extern TForm1 *Form1;

// Working values of the exercises. Each click sets every one it reads before
// reading it, so no result depends on an earlier click.
// Decimal to binary:
extern std::int32_t cislo, zvysok;
// Binary to decimal:
extern std::int32_t cislo_2, zvisok, bin_nasobok, cifra, cislo_visledne;
// Multiples and their sum:
extern std::int32_t cislo_3, p, sucet, nasobky, i;

} // namespace Unit1
