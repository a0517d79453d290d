#pragma once

namespace platform {

class View;

// Sets the frames of `superview`'s subviews from the constraints held by the
// superview and its subviews. Subviews that translate their autoresizing mask
// keep their frames and take part as fixed items.
void solveSubviewConstraints(View& superview);

}  // namespace platform
