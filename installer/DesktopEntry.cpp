/*
 * Builds the texts of desktop entries, directory entries and menu files as strings and writes
 * nothing to disk. Free text passes through escapeValue(), a program path first through
 * quoteExecArgument(), and a category through identifier(). The application entry and the merged
 * menu both reduce the category with identifier(), so the two match when given the same text.
 */
#include "installer/DesktopEntry.h"

namespace DesktopEntry {

QString escapeValue(const QString& value) {
    QString result;
    bool leading = true;
    for (const QChar c : value) {
        // Cleared before the tests below, so just the blanks ahead of the first other character
        // become "\s". Readers skip plain blanks after the '=', which would lose them. Two blanks
        // followed by "a b" give "\s\sa b".
        if (c != u' ')
            leading = false;
        if (c == u'\\')
            result += QStringLiteral("\\\\");
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\t')
            result += QStringLiteral("\\t");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else if (c == u' ' && leading)
            result += QStringLiteral("\\s");
        else
            result += c;
    }
    return result;
}

QString quoteExecArgument(const QString& argument) {
    QString result = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            result += QLatin1Char('\\');
        // A lone '%' would be read as a field code.
        else if (c == u'%')
            result += QLatin1Char('%');
        // The character itself follows in every case, after its prefix if it has one: a$b becomes
        // "a\$b" and 100% becomes "100%%", quotes included. An empty argument gives a pair of
        // quotes.
        result += c;
    }
    return result + QLatin1Char('"');
}

QString identifier(const QString& text) {
    QString result = text;
    // Works on UTF-16 units, so a character outside the basic plane becomes two underscores.
    for (QChar& c : result) {
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        if (!plain)
            c = u'_';
    }
    return result;
}

QString applicationEntry(const QString& name, const QString& program, const QString& icon,
                         const QString& workingDirectory, const QString& category) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + escapeValue(name) + QLatin1Char('\n');
    // Quoting must come first, because a reader undoes the value escapes before it splits the
    // command line. One backslash in the path becomes two by quoting and four by escaping.
    text += QStringLiteral("Exec=") + escapeValue(quoteExecArgument(program)) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + escapeValue(workingDirectory) + QLatin1Char('\n');
    text += QStringLiteral("Icon=") + escapeValue(icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    // Categories is a list split at ';', which identifier() replaces, so the text stays one
    // category. An empty category leaves the line out.
    if (!category.isEmpty())
        text += QStringLiteral("Categories=") + identifier(category) + QStringLiteral(";\n");
    return text;
}

QString directoryEntry(const QString& name) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Directory\n"
                          "Version=1.0\n"
                          "Name=") +
           escapeValue(name) + QLatin1Char('\n');
}

// The three texts go in through a single arg() call, so a "%2" inside a menu name stays as it is.
// Escaping keeps '<' and '&' in names from being read as XML markup.
QString mergedMenu(const QString& menuName, const QString& directoryFile, const QString& category) {
    return QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                          "<Menu>\n"
                          "  <Name>Applications</Name>\n"
                          "  <Menu>\n"
                          "    <Name>%1</Name>\n"
                          "    <Directory>%2</Directory>\n"
                          "    <Include>\n"
                          "      <Category>%3</Category>\n"
                          "    </Include>\n"
                          "  </Menu>\n"
                          "</Menu>\n")
        .arg(menuName.toHtmlEscaped(), directoryFile.toHtmlEscaped(),
             identifier(category).toHtmlEscaped());
}

} // namespace DesktopEntry
