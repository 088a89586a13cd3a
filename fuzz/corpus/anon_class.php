<?php
$o = new class(1) extends Base implements I {
    public function __invoke($x) { return $x <=> 1; }
};
abstract class Abs { abstract protected function m(): void; final public static function s(): static { return new static(); } }
