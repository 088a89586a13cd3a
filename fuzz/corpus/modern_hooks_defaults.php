<?php
class P {
  public string $name {
    get => strtoupper($this->name);
    set(string $v) { $this->name = $v; }
  }
  public function __construct(private Logger $l = new NullLogger()) {}
}
$s = <<< EOT
x
EOT;
