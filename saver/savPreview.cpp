#include "saver/savMain.h"

namespace saver {

// The preview inside the Display Properties is not drawn yet: the mode ends
// at once, which the system treats as an empty preview.
void RunPreview() {}

// The password change is handed to the system in a later step; until then
// the mode changes nothing.
void RunChangePassword() {}

}  // namespace saver
