/*
 * Holds the one out-of-line hover-button helper, which throws an Exception naming the missing
 * button.
 */
#include "HoverButtons.h"

#include "core/Exception.h"
#include "core/QtText.h"

void RaiseNoHoverButton(const QString& name) {
    throw Exception(
        toUnicodeString(QStringLiteral("no hover pictures for the image button \"%1\"").arg(name)));
}
