/*
 * Fixes the format, scope and names that locate the settings.
 */
#include "settings/Settings.h"

ProgramSettings::ProgramSettings()
    : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Recipes"),
                QStringLiteral("recipes")) {}
