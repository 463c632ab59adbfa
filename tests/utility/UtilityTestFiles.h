#pragma once
// Small files for the stream tests, in a temporary folder of the test process.
#include <functional>
#include <string>

namespace utiltest {

// A new file of the given bytes; its path.
std::string writeFile(const std::string& name, const std::string& bytes);
// The bytes of a file.
std::string readFile(const std::string& path);
// A path in the temporary folder (no file made).
std::string tempPath(const std::string& name);

// The number of the CVykException that the action throws (deleting it); 0 when it throws none.
int thrownNumber(const std::function<void()>& action);
// The text of that exception; "" when none is thrown.
std::string thrownText(const std::function<void()>& action);

} // namespace utiltest
