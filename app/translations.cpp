#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace {

// Where the program's own translations are built in (qt_add_translations).
QString OwnFolder() { return QStringLiteral(":/i18n"); }

// Qt's translations: Debian's, where Qt keeps them; beside the program on
// Windows, where the zip and the installer put them.
QString QtFolder()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

// The user's language is the system locale's: from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG on Linux, the display language on Windows.
void Install(const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void LoadTranslations()
{
    Install(QStringLiteral("qtbase"), QtFolder());
    Install(QStringLiteral("cisla"), OwnFolder());
}

QString TranslateEarly(const char *Context, const char *SourceText)
{
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("cisla"), QStringLiteral("_"), OwnFolder())) {
        if (QString translated = translator.translate(Context, SourceText); !translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(SourceText);
}
