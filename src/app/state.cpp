// The one record of application state.
#include "app/state.h"

AppState state;
