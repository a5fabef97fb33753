#pragma once
class PlatformRegistry;

// Fills a registry with placeholders for every platform plugin, in the host's order, printer
// fakes with no printers, link, share, file-dialog and print-dialog fakes, a temporary documents folder, and an empty in-memory key-value store; a test then replaces the ones it drives with fakes of
// its own.
void registerFakePlatform(PlatformRegistry& registry);
