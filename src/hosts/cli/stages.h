#pragma once
// The stages a run can wait for (--until, --screenshot-at, --screenshots, a script's
// `wait STAGE`):
//   asset-list    the asset list has been parsed
//   loading       the start-up files are downloading, with the loader's progress shown
//   prompt        the credentials prompt is shown
//   config-ready  the configuration is merged and accepted
//   language      the first-run language choice is shown
//   welcome       the welcome screen is shown
//   main          the main scene is loaded, its controller has built the grid, and no
//                 loader screen covers it
//   grid          the product grid is built and shown full size, with no screen over it
//   product:NAME  the product NAME is initialised: its mode buttons are built and the
//                 first mode applied
//   mode:N        mode N is applied and matched a feature
// Screens count as shown once they have finished fading in.
//
// The start-up stages (asset-list up to main) are milestones of a run: each is reached
// once, looked at on every frame from the start, and stays reached; stages a run never
// passes (no prompt when the server asks for no credentials) are never reached. grid,
// product:NAME and mode:N describe what the application shows, which comes and goes as
// products are opened and closed: Holds tells whether one holds now. --until and
// --screenshot-at wait for the first time it holds (Watch).

#include <string>
#include <vector>

namespace vistel::cli {

class Stages {
public:
    static bool Known(const std::string& name);
    static std::string Names();
    // Looks at the stage from now on (a known name; the start-up stages always are).
    void Watch(const std::string& name);
    // Stages reached since the last call, in order.
    std::vector<std::string> Poll();
    bool Reached(const std::string& name) const;
    // A start-up stage: reached (as of the last Poll); any other: it holds now.
    bool Holds(const std::string& name) const;
    // The stage reached last; empty before the first.
    [[nodiscard]] std::string Last() const { return m_reached.empty() ? std::string() : m_reached.back(); }

private:
    std::vector<std::string> m_reached, m_watched;
};

}  // namespace vistel::cli
