#include "unit1.h"

#include "convert/convert.h"
#include "convert/wrap.h"
#include "ui_unit1.h"

namespace Unit1 {

TForm1 *Form1 = nullptr;

std::int32_t cislo = 0, zvysok = 0;
std::int32_t cislo_2 = 0, zvisok = 0, bin_nasobok = 0, cifra = 0, cislo_visledne = 0;
std::int32_t cislo_3 = 0, p = 0, sucet = 0, nasobky = 0, i = 0;

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    Ui::TForm1 layout;
    layout.setupUi(this);
    Button1 = layout.Button1;
    Button2 = layout.Button2;
    Button3 = layout.Button3;
    Edit1 = layout.Edit1;
    Edit3 = layout.Edit3;
    Edit4 = layout.Edit4;
    z_bin_do_dec = layout.z_bin_do_dec;
    scita_1_10_nasobkov_cisla = layout.scita_1_10_nasobkov_cisla;
    z_dec_do_bin_citaj_zdola_hore = layout.z_dec_do_bin_citaj_zdola_hore;
    Loaded();
}

// Binary digits of the entry by repeated halving, least significant first.
// Division truncates toward zero, so a negative number gives its magnitude's
// digits with each 1 written -1.
void TForm1::Button1Click(QObject * /*Sender*/)
{
    cislo = StrToInt(Edit1->Text());
    do {
        zvysok = cislo % 2;
        cislo = cislo / 2;
        z_dec_do_bin_citaj_zdola_hore->Lines->Append(IntToStr(zvysok));
    } while (cislo != 0);
}

// The decimal digits of the entry read as binary digits. Each weight is
// doubled before it is used (2, 4, 8, ...), and the sum halved at the end.
// At most ten digits and a weight of 1024: nothing here can overflow.
void TForm1::Button2Click(QObject * /*Sender*/)
{
    zvisok = 0;
    bin_nasobok = 1;
    cislo_visledne = 0;
    cifra = 0;
    cislo_2 = StrToInt(Edit3->Text());
    z_bin_do_dec->Lines->Append(IntToStr(cislo_2) + " cislo_2");
    do {
        zvisok = cislo_2 % 10;
        cislo_2 = cislo_2 / 10;
        bin_nasobok = bin_nasobok * 2;
        cifra = zvisok * bin_nasobok;
        cislo_visledne = cislo_visledne + cifra;
    } while (cislo_2 != 0);
    cislo_visledne = cislo_visledne / 2;
    z_bin_do_dec->Lines->Append(IntToStr(cislo_visledne) + " visledok");
}

// The first ten multiples of the entry, then their sum, wrapping at 32 bits.
void TForm1::Button3Click(QObject * /*Sender*/)
{
    cislo_3 = StrToInt(Edit4->Text());
    sucet = 0;
    nasobky = 0;
    p = 0;
    // The counter stays at 10 once the loop is done.
    for (i = 1;; ++i) {
        p = p + 1;
        nasobky = WrappingMul(cislo_3, p);
        scita_1_10_nasobkov_cisla->Lines->Append(IntToStr(nasobky));
        sucet = WrappingAdd(sucet, nasobky);
        if (i == 10)
            break;
    }
    scita_1_10_nasobkov_cisla->Lines->Append(IntToStr(sucet));
}

void TForm1::z_bin_do_decChange(QObject * /*Sender*/) {}

} // namespace Unit1
