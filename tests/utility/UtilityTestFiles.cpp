/*
 * Gives the utility tests small files in the temporary folder and turns a thrown CVykException
 * into a plain value to compare. Both exception helpers run the action, read the exception and
 * then delete it.
 */
#include "UtilityTestFiles.h"

#include "TestEnv.h"
#include "utility/VykException.h"

#include <fstream>
#include <sstream>

namespace utiltest {

std::string tempPath(const std::string& name)
{
    return testenv::tempDir().toStdString() + "/" + name;
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = tempPath(name);
    // Binary mode keeps the bytes unchanged; the stream's destructor closes the file before the
    // caller uses the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int thrownNumber(const std::function<void()>& action)
{
    try {
        action();
    } catch (CVykException* e) {
        // The number is copied out first, because the exception is gone after Delete.
        const int number = e->GetErrorNumber();
        e->Delete();
        return number;
    }
    return 0;
}

std::string thrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (CVykException* e) {
        std::string text = e->GetErrorString();
        e->Delete();
        return text;
    }
    return {};
}

} // namespace utiltest
