// Program entry: the toolkit creates the application object and runs it.
#include "gui/Application.h"

wxIMPLEMENT_APP(Application);
