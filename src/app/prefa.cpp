#include "app/prefa.h"

namespace myglobal {
prefa *Pref = nullptr;
} // namespace myglobal
