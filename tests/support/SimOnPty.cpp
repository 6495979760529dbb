#include "SimOnPty.h"

SimOnPty::SimOnPty(bool pacing) : meter_(model_) {
    meter_.setPacing(pacing);
    meter_.open();
}
