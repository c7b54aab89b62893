ybeta
