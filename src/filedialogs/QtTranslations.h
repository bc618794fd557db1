#pragma once

// Installs Qt's own translations (file dialogs, print dialogs, context menus,
// standard buttons) for the system's locale, once per application; later
// calls do nothing. Every window runs it when it is built.
void installQtTranslations();
