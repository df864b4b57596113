// The program in the user's language: Qt's own texts from Qt's translations,
// the program's own from those built into it (translations/cisla_*.ts).
#pragma once

class QString;

// Installs the translations for the user's language into the running
// application; a language without them leaves the English texts.
void LoadTranslations();

// SourceText of Context in the user's language, for a text that is needed
// before the application is up (when no display can be opened).
QString TranslateEarly(const char *Context, const char *SourceText);
