#include "Application.h"

#include <QGuiApplication>

void titleApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("recipes"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Рецепты"));
}
