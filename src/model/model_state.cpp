// Set-up of the model state.
#include "model/model_state.h"

namespace kez {

ModelState::ModelState() : LinkExtraTimes(11), LinkClockTimes(11) {}

}  // namespace kez
