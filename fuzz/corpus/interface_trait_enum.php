<?php
namespace Shapes;

interface Shape extends \JsonSerializable, Comparable
{
    const SIDES = 0;
    public function area(): float;
}

trait Named
{
    use \Other\Logs;
    protected $name;
    public function getName() { return $this->name; }
}

enum Suit: string implements HasLabel
{
    use Labels;
    case Hearts = 'H';
    case Spades = 'S';
    public function label(): string { return ucfirst($this->name); }
}

enum Plain { case A; case B; }
