// Prints each form of a project with its line count, through the public
// object model only.
#include <larkspan/larkspan.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: larkspan_consumer PROJECT.vbp\n";
        return 2;
    }
    try {
        larkspan::ProjectBasics project;
        project.SetProjectPath(argv[1]);
        auto forms = project.ProjectForms();
        for (int i = 1; i <= forms->CountForms(); ++i)
            std::cout << forms->Item(i)->GetVBFformName() << ' '
                      << forms->Item(i)->GetTotalLinesInForm() << '\n';
    } catch (const larkspan::Error& e) {
        std::cerr << "error " << e.number() << ": " << e.description() << '\n';
        return 1;
    }
    return 0;
}
