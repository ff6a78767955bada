// Placeholder so the field module's library has a source; DELETE once the module lands.
namespace feldwerk {}
