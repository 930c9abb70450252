#include "../data/maindm.h"
