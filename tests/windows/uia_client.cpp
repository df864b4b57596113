// A UI Automation client of the tests' own, which gets what a Windows screen
// reader gets: run under Wine beside the program, it reads the program's
// windows through UI Automation (COM, CUIAutomation8) and writes what it
// finds to its standard output, a line each, as it comes. It takes commands
// on its standard input, a line each:
//   tree TITLE   the control view (what screen readers go through) of the
//                visible top-level window named TITLE, once there is one
//                (waited for at most a minute): a line for each element,
//                "element DEPTH TYPE NAME DESCRIPTION", the window at depth
//                0, then "end tree", or "no window TITLE"
//   events       from then on, "focus TYPE NAME" for each change of the
//                keyboard focus, and "notification KIND PROCESSING TEXT"
//                for each notification that UI Automation delivers; first
//                "notifications on", or "notifications off HRESULT" where
//                it cannot deliver them
//   quit
// TYPE is the control type's number (UIA_ButtonControlTypeId ...), and
// DESCRIPTION the full description (UIA_FullDescriptionPropertyId). Fields
// are separated by tabs; in the texts, a tab, a line break, a carriage
// return and a backslash are written \t, \n, \r and \\. Every command is answered with "ok COMMAND"
// once done.
#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

namespace {

std::mutex output;

// WIDE as UTF-8, escaped as the output is.
std::string Escaped(const wchar_t *wide, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        const char *escape = wide[i] == L'\t'   ? "\\t"
                             : wide[i] == L'\n' ? "\\n"
                             : wide[i] == L'\r' ? "\\r"
                             : wide[i] == L'\\' ? "\\\\"
                                                : nullptr;
        if (escape) {
            text += escape;
            continue;
        }
        const bool pair = IS_HIGH_SURROGATE(wide[i]) && i + 1 < length;
        char utf8[8];
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide + i, pair ? 2 : 1, utf8, sizeof utf8, nullptr, nullptr);
        text.append(utf8, n > 0 ? n : 0);
        i += pair ? 1 : 0;
    }
    return text;
}

std::string Escaped(BSTR text) { return text ? Escaped(text, int(SysStringLen(text))) : std::string(); }

void Say(const std::string &line)
{
    const std::lock_guard<std::mutex> lock(output);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A BSTR freed at the end of its scope.
struct Bstr
{
    BSTR text = nullptr;
    ~Bstr() { SysFreeString(text); }
};

// A COM pointer released at the end of its scope.
template <class T>
struct Ref
{
    T *p = nullptr;
    Ref() = default;
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() { Reset(); }
    void Reset()
    {
        if (p)
            p->Release();
        p = nullptr;
    }
    T **Out()
    {
        Reset();
        return &p;
    }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

std::string TypeAndName(IUIAutomationElement *element)
{
    CONTROLTYPEID type = 0;
    Bstr name;
    element->get_CurrentControlType(&type);
    element->get_CurrentName(&name.text);
    return std::to_string(type) + "\t" + Escaped(name.text);
}

std::string Description(IUIAutomationElement *element)
{
    VARIANT value;
    VariantInit(&value);
    std::string text;
    if (SUCCEEDED(element->GetCurrentPropertyValueEx(UIA_FullDescriptionPropertyId, FALSE, &value)) &&
        value.vt == VT_BSTR)
        text = Escaped(value.bstrVal);
    VariantClear(&value);
    return text;
}

// The handlers of the events command: they only write what they hear.
class Listener : public IUIAutomationFocusChangedEventHandler, public IUIAutomationNotificationEventHandler
{
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&references_); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (id == __uuidof(IUnknown) || id == __uuidof(IUIAutomationFocusChangedEventHandler))
            *object = static_cast<IUIAutomationFocusChangedEventHandler *>(this);
        else if (id == __uuidof(IUIAutomationNotificationEventHandler))
            *object = static_cast<IUIAutomationNotificationEventHandler *>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) override
    {
        Say("focus\t" + TypeAndName(sender));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE HandleNotificationEvent(IUIAutomationElement *, NotificationKind kind,
                                                      NotificationProcessing processing, BSTR text, BSTR) override
    {
        Say("notification\t" + std::to_string(kind) + "\t" + std::to_string(processing) + "\t" + Escaped(text));
        return S_OK;
    }

private:
    // Lives as long as the program: the count only answers COM.
    LONG references_ = 1;
};

struct Search
{
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    wchar_t title[256];
    const int length = GetWindowTextW(window, title, 256);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (IsWindowVisible(window) && process != GetCurrentProcessId() && search->title == std::wstring(title, length)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForWindow(const std::wstring &title)
{
    Search search{title};
    for (int tenth = 0; tenth < 600 && !search.found; ++tenth) {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(100);
    }
    return search.found;
}

// ELEMENT and what it holds, in the control view that CONTROLS selects, each
// with its depth below the window. (The children are found rather than
// walked to: Wine's tree walkers give none.)
void Tree(IUIAutomationCondition *controls, IUIAutomationElement *element, int depth)
{
    Say("element\t" + std::to_string(depth) + "\t" + TypeAndName(element) + "\t" + Description(element));
    Ref<IUIAutomationElementArray> children;
    int count = 0;
    if (SUCCEEDED(element->FindAll(TreeScope_Children, controls, children.Out())) && children)
        children->get_Length(&count);
    for (int i = 0; i < count; ++i) {
        Ref<IUIAutomationElement> child;
        if (SUCCEEDED(children->GetElement(i, child.Out())) && child)
            Tree(controls, child.p, depth + 1);
    }
}

std::wstring Wide(const std::string &utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()));
    wide.resize(n > 0 ? n : 0);
    return wide;
}

} // namespace

int main()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return Say("error CoInitializeEx"), 1;
    Ref<IUIAutomation> automation;
    if (FAILED(CoCreateInstance(__uuidof(CUIAutomation8), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                                reinterpret_cast<void **>(automation.Out()))))
        return Say("error CoCreateInstance CUIAutomation8"), 1;
    // The control view: the elements that screen readers go through.
    Ref<IUIAutomationCondition> controls;
    if (FAILED(automation->get_ControlViewCondition(controls.Out())) || !controls)
        return Say("error no control view"), 1;
    Listener listener;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("tree ", 0) == 0) {
            const std::string title = line.substr(5);
            Ref<IUIAutomationElement> window;
            HWND handle = WaitForWindow(Wide(title));
            if (!handle || FAILED(automation->ElementFromHandle(handle, window.Out())) || !window)
                Say("no window\t" + title);
            else
                Tree(controls.p, window.p, 0);
            Say("end tree");
        } else if (line == "events") {
            automation->AddFocusChangedEventHandler(nullptr, &listener);
            Ref<IUIAutomation5> five;
            Ref<IUIAutomationElement> root;
            HRESULT result =
                automation->QueryInterface(__uuidof(IUIAutomation5), reinterpret_cast<void **>(five.Out()));
            if (SUCCEEDED(result))
                result = automation->GetRootElement(root.Out());
            if (SUCCEEDED(result))
                result = five->AddNotificationEventHandler(root.p, TreeScope_Subtree, nullptr, &listener);
            char code[16];
            std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(result));
            Say(SUCCEEDED(result) ? std::string("notifications on") : std::string("notifications off\t") + code);
        } else if (line == "quit") {
            Say("ok quit");
            break;
        } else {
            Say("error unknown command\t" + line);
            continue;
        }
        Say("ok " + line);
    }
    automation->RemoveAllEventHandlers();
    controls.Reset();
    automation.Reset();
    CoUninitialize();
    return 0;
}
