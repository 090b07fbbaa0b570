#pragma once
// Drive C: of a DOS run is the folder entered, and DOS reaches all of it: a
// tool writes there by names, a batch runs what it names there, at any
// depth. So nothing in it may be another account's, or one another account
// could change.
#include <string>

#include "base/result.h"
#include "process/trust_rule.h"

namespace vorsk::cmd {

// Whether every entry under `folder` (named `shown`), at any depth DOS can
// reach, passes the trust rule; the problem names the first that does not,
// as "NAME, owned by user bob". A link is judged by its owner and never
// followed.
Result<> trustedDrive(int folder, const std::string& shown, const Operator& op);

}  // namespace vorsk::cmd
