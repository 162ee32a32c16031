/*
 * Builds one newline-separated text from a LinkHealth; a count of zero requests is tested first,
 * so an unused link is never called silent or answering.
 */
#include "acquisition/LinkHealthText.h"

#include <QStringList>

QString linkHealthText(const LinkHealth& health) {
    QStringList lines;
    if (health.requestsSent == 0)
        lines << QStringLiteral("No request sent yet.");
    else if (health.silent)
        lines << QStringLiteral("The meter is silent.");
    else
        lines << QStringLiteral("The meter answers.");
    for (const LinkHealth::Figure& figure : health.figures())
        lines << QStringLiteral("%1: %2").arg(figure.label).arg(figure.value);
    return lines.join(QLatin1Char('\n'));
}
