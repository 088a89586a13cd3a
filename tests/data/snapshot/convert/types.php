<?php
namespace App\Models;

use Lib\Base\Model as BaseModel;
use Lib\Contracts\Jsonable;

// file comment
define('MAX_USERS', 'many');
define('__line__', 'x');

/**
 * A user of the shop.
 *
 * @package models
 */
final class UserModel extends BaseModel implements Jsonable, Countable
{
    use HasNames;
    const TABLE_NAME = 'users';
    private const SECRET = 'x';
    // class comment
    /**
     * The login name.
     * @var string
     */
    protected static string $loginName = 'guest';
    public array $tags;
    var $old;
    /**
     * @var mixed
     */
    public Item $item;

    public function __construct(private readonly int $id = 0, public $extra = self::NONE)
    {
    }

    public static function getName(): string
    {
        return 'user';
    }

    private function check(array $list, Item $item)
    {
        if ($list == 1 && $item != 2) {
            return true;
        }
        return false;
    }
}

/**
 * Shows users.
 */
interface ShowsUserInterface extends Jsonable, Showable
{
    // interface comment
    public function show(int $x): ?int;
}

trait HasNames
{
    use LogsTrait;
    /**
     * Names.
     * @var array
     */
    private $names = [];

    public function names()
    {
        return $this->names;
    }
}

enum StatusEnum: string implements Jsonable
{
    use HasNames;
    case Active = 'a';
    case Gone = 'g';

    public function label(): string
    {
        return 'x';
    }
}
