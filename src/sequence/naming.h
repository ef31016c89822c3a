// The two namings a run can be handed, and the one choice between them.
#pragma once

#include "run/naming.h"
#include "sequence/run_effects.h"

namespace queltrix {

// 8.3 names through the fields of the data area: the plain run's.
const Naming& eight_three_naming();
// The host's whole paths, under the whole-names setting.
const Naming& whole_naming();

// The naming the settings ask for.
const Naming& naming_for(const RunEffects& effects);

}  // namespace queltrix
