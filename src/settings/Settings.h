#pragma once

#include <QSettings>

// What the program remembers between runs (folders, the window's place, the
// current page and dish): an INI file in the user's configuration folder, so
// QSettings::setPath(IniFormat, UserScope, ...) or XDG_CONFIG_HOME moves it.
class ProgramSettings : public QSettings {
public:
    ProgramSettings();
};
