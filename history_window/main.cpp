// The program's entry: one instance at a time, found by its window class.
#include "history_window/ViewHistory_Unit.h"
#include "ui/Application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ui::Application application;
    if (FindWindowW(kWindowClassName, nullptr) != nullptr) {
        return 0;
    }
    return application.Execute([](ui::Application& app) {
        app.SetTitle(kApplicationTitle);
        app.CreateForm<Tfrm_ViewHistory>();
    });
}
