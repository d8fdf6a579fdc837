/*
 * Rebuilds the action tables through cca and counts those runs.
 */
#include "app/extends/init.h"

#include "app/extends/cca.h"

namespace extends {

namespace {
int gLoads = 0;
}  // namespace

void load() {
    cca::load();
    ++gLoads;
}

int loadCount() { return gLoads; }

}  // namespace extends
