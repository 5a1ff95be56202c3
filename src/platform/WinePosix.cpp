#include "platform/Wine.h"

namespace velkor {

bool RunsUnderWine() {
  return false;
}

}  // namespace velkor
