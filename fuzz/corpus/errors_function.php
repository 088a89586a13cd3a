<?php
class A {
    function () {}
    function f(int string $x) {}
}
