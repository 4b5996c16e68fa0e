// replaced by the view sources
