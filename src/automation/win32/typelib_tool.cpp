// Build-time tool of the Windows build, run on the build machine:
//
//   typelib_tool idl  OUT.idl          the type library's IDL
//   typelib_tool iids OUT.rc           the "_IID_<CLASS>" resources
//   typelib_tool fix  IN.tlb OUT.tlb   the compiled library, fixed up
//
// All three come from the automation table, so the library, the resources
// and the server cannot disagree.
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/type_library.h"
#include "automation/win32/type_library_fixup.h"
#include "automation/win32/type_library_text.h"

namespace {

void WriteFile(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    using namespace larkspan::automation;
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && (args[0] == "idl" || args[0] == "iids")) {
            std::string text =
                args[0] == "idl" ? TypeLibraryIdl(Library()) : InterfaceIdResources(Library());
            WriteFile(args[1], text.data(), text.size());
            return 0;
        }
        if (args.size() == 3 && args[0] == "fix") {
            std::vector<std::uint8_t> bytes = ReadFile(args[1]);
            FixTypeLibrary(bytes, Library());
            WriteFile(args[2], reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return 0;
        }
        std::cerr << "usage: typelib_tool idl OUT | iids OUT | fix IN OUT\n";
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << "typelib_tool: " << failure.what() << '\n';
        return 1;
    }
}
