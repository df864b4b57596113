<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
<context>
    <name>NoDisplay</name>
    <message>
        <source>DISPLAY and WAYLAND_DISPLAY are not set</source>
        <translation>DISPLAY ani WAYLAND_DISPLAY nie je nastavené</translation>
    </message>
    <message>
        <source>%1 cannot be opened</source>
        <translation>%1 sa nedá otvoriť</translation>
    </message>
    <message>
        <source> or </source>
        <translation> ani </translation>
    </message>
    <message>
        <source>, with QT_QPA_PLATFORM=%1</source>
        <translation>, s QT_QPA_PLATFORM=%1</translation>
    </message>
    <message>
        <source>%1: no display to open the window on (%2); start it in a desktop session, or on a virtual display such as Xvfb: Xvfb :99 &amp; DISPLAY=:99 %1</source>
        <translation>%1: okno sa nemá kde otvoriť, chýba displej (%2); spustite program v grafickom prostredí alebo na virtuálnom displeji, napríklad Xvfb: Xvfb :99 &amp; DISPLAY=:99 %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Adds the binary digits of the number in the entry below to the memo under it, one per line, lowest first</source>
        <translation>Pripíše binárne číslice čísla z políčka nižšie do poľa pod ním, po jednej na riadok, od najnižšej</translation>
    </message>
    <message>
        <source>A whole number; $ or 0x before the digits for hexadecimal, % for binary, &amp; for octal</source>
        <translation>Celé číslo; pred číslicami $ alebo 0x pre šestnástkovú sústavu, % pre dvojkovú, &amp; pre osmičkovú</translation>
    </message>
    <message>
        <source>Number to write in binary digits</source>
        <translation>Číslo na zápis binárnymi číslicami</translation>
    </message>
    <message>
        <source>Binary digits, read from the bottom up</source>
        <translation>Binárne číslice, čítajte zdola nahor</translation>
    </message>
    <message>
        <source>Adds the first ten multiples of the number in the entry below, then their sum, to the memo under it</source>
        <translation>Pripíše prvých desať násobkov čísla z políčka nižšie a potom ich súčet do poľa pod ním</translation>
    </message>
    <message>
        <source>A row of binary digits written as a whole number, such as 1011</source>
        <translation>Rad binárnych číslic zapísaný ako celé číslo, napríklad 1011</translation>
    </message>
    <message>
        <source>Number whose digits are read as binary digits</source>
        <translation>Číslo, ktorého číslice sa čítajú ako binárne</translation>
    </message>
    <message>
        <source>Number to take ten multiples of</source>
        <translation>Číslo, ktorého desať násobkov sa vypíše</translation>
    </message>
    <message>
        <source>Ten multiples and their sum</source>
        <translation>Desať násobkov a ich súčet</translation>
    </message>
    <message>
        <source>Adds the number in the entry below, then the value of its digits read as binary digits, to the memo under it</source>
        <translation>Pripíše číslo z políčka nižšie a potom hodnotu jeho číslic čítaných ako binárne do poľa pod ním</translation>
    </message>
    <message>
        <source>Numbers and their values read as binary</source>
        <translation>Čísla a ich hodnoty čítané binárne</translation>
    </message>
</context>
<context>
    <name>TMessageView</name>
    <message>
        <source>Message</source>
        <translation>Správa</translation>
    </message>
</context>
</TS>
