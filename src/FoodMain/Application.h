#pragma once

// Titles the application object: the task-bar text and every error box's caption.
void titleApplication();
