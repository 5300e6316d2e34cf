#include "design/answer.h"

namespace pexmoor::design {

bool designJson(const Study&, const Question&, unsigned, const Progress&, std::string&, std::string& message)
{
    message = "the design answer is not available in this build";
    return false;
}

}  // namespace pexmoor::design
