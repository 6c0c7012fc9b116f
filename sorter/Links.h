// The addresses the program links to, kept in one place: the project's home page until it has a
// real one.
#pragma once

// The link label's own address, opened when a label has no Link of its own.
inline constexpr char WebLabelDefaultLink[] = "kadrelle.example.org";
// The address of the main window's link label.
inline constexpr char MainWindowLink[] = "kadrelle.example.org";
