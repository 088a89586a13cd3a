<?php
#[Attr(
  a: "]",
  b: [1, 2],
)]
function f(#[\SensitiveParameter] string $p, $x = /* d */ null) {
  $a = [<<<EOT
    text
    EOT, 2];
  return $a->if ?? Foo::new();
}
