#include "engine/system/KMiscTools.h"

int main(int, char**) {
    KMiscTools::logMessage("Kelvara starting");
    return 0;
}
