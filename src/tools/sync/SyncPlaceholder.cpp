// Placeholder until the sources land.
